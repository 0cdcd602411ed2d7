(module
  (memory (export "memory") 512)
  (data (i32.const 16) "ok")
  (func (export "prepare_input") (param i32) (result i32) (i32.const 1024))
  (func (export "check") (result i32)
    (loop $l
      (memory.fill (i32.const 0) (i32.const 7) (i32.const 33554432))
      (memory.copy (i32.const 0) (i32.const 16777216) (i32.const 16777216))
      (br $l))
    (i32.const 2))
  (func (export "report_offset") (result i32) (i32.const 16)))
