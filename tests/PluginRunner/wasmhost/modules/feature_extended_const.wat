(module
  (memory (export "memory") 1)
  (data (i32.const 16) "ok")
  (global $g i32 (i32.add (i32.const 1) (i32.mul (i32.const 1) (i32.const 1))))
  (func (export "prepare_input") (param i32) (result i32) (i32.const 1024))
  (func (export "check") (result i32) (global.get $g))
  (func (export "report_offset") (result i32) (i32.const 16)))
