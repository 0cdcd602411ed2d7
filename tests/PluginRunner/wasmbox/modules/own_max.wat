;; A memory whose own maximum is below the cap.
(module
  (memory 1 4)
  (func (export "grow") (param i32) (result i32) (memory.grow (local.get 0))))
