(module
  (memory (export "memory") 1)
  (data (i32.const 16) "ok")
  (global $ran (mut i32) (i32.const 0))
  (func $start (global.set $ran (i32.const 2)))
  (start $start)
  (func (export "prepare_input") (param i32) (result i32) (i32.const 1024))
  (func (export "check") (result i32) (global.get $ran))
  (func (export "report_offset") (result i32) (i32.const 16)))
