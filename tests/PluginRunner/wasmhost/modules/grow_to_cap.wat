(module
  (memory (export "memory") 1)
  (data (i32.const 16) "ok")
  (func (export "prepare_input") (param i32) (result i32) (i32.const 1024))
  (func (export "check") (result i32) (if (i32.ne (memory.grow (i32.const 511)) (i32.const 1)) (then unreachable)) (i32.store8 (i32.const 33554431) (i32.const 107)) (i32.const 2))
  (func (export "report_offset") (result i32) (i32.const 16)))
