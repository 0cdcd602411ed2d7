(module
  (memory (export "memory") 1)
  (data (i32.const 16) "ok")
  (global $zero (mut i32) (i32.const 0))
  (func (export "prepare_input") (param i32) (result i32) (i32.const 1024))
  (func (export "check") (result i32) (i32.div_s (i32.const 1) (global.get $zero)))
  (func (export "report_offset") (result i32) (i32.const 16)))
