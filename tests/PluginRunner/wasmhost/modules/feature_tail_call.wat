(module
  (memory (export "memory") 1)
  (data (i32.const 16) "ok")
  (func $down (param i32) (result i32) (if (result i32) (i32.eqz (local.get 0)) (then (i32.const 2)) (else (return_call $down (i32.sub (local.get 0) (i32.const 1))))))
  (func (export "prepare_input") (param i32) (result i32) (i32.const 1024))
  (func (export "check") (result i32) (return_call $down (i32.const 10)))
  (func (export "report_offset") (result i32) (i32.const 16)))
