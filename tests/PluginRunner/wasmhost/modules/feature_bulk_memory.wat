(module
  (memory (export "memory") 1)
  (data (i32.const 16) "ok")
  (data $more "ok")
  (func (export "prepare_input") (param i32) (result i32) (i32.const 1024))
  (func (export "check") (result i32) (memory.init $more (i32.const 16) (i32.const 0) (i32.const 2)) (data.drop $more) (memory.fill (i32.const 100) (i32.const 0) (i32.const 10)) (i32.const 2))
  (func (export "report_offset") (result i32) (i32.const 16)))
