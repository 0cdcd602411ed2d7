(module
  (memory (export "memory") 1)
  (data (i32.const 16) "ok")
  (table $t 1 funcref)
  (func $two (result i32) (i32.const 2))
  (elem declare func $two)
  (func (export "prepare_input") (param i32) (result i32) (i32.const 1024))
  (func (export "check") (result i32) (table.set $t (i32.const 0) (ref.func $two)) (if (ref.is_null (table.get $t (i32.const 0))) (then unreachable)) (call_indirect (result i32) (i32.const 0)))
  (func (export "report_offset") (result i32) (i32.const 16)))
