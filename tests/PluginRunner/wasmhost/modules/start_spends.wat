(module
  (memory (export "memory") 1)
  (data (i32.const 16) "ok")
  (func $start (local $i i32) (loop $l (local.set $i (i32.add (local.get $i) (i32.const 1))) (br_if $l (i32.lt_u (local.get $i) (i32.const 1000)))))
  (start $start)
  (func (export "prepare_input") (param i32) (result i32) (i32.const 1024))
  (func (export "check") (result i32) (i32.const 2))
  (func (export "report_offset") (result i32) (i32.const 16)))
