(module
  (memory (export "memory") 1)
  (data (i32.const 16) "ok")
  (global $seen (mut i32) (i32.const -1))
  (func (export "prepare_input") (param i32) (result i32) (global.set $seen (local.get 0)) (i32.const 1024))
  (func (export "check") (result i32) (if (i32.ne (global.get $seen) (i32.const 0)) (then unreachable)) (i32.const 2))
  (func (export "report_offset") (result i32) (i32.const 16)))
