(module
  (memory (export "memory") 1)
  (data (i32.const 16) "ok")
  (type $t (func (result i32)))
  (func $two (type $t) (i32.const 2))
  (elem declare func $two)
  (func (export "prepare_input") (param i32) (result i32) (i32.const 1024))
  (func (export "check") (result i32) (call_ref (ref.func $two)))
  (func (export "report_offset") (result i32) (i32.const 16)))
