;; Imports a host function and calls it.
(module
  (import "host" "twice" (func $twice (param i32) (result i32)))
  (func (export "run") (param i32) (result i32) (call $twice (local.get 0))))
