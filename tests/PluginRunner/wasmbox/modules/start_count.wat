;; A start function that spends fuel before the first call.
(module
  (global $g (mut i32) (i32.const 0))
  (func $s (global.set $g (call $count (i32.const 100))))
  (func $count (export "count") (param $n i32) (result i32)
    (local $i i32)
    (block $done
      (loop $next
        (br_if $done (i32.ge_u (local.get $i) (local.get $n)))
        (local.set $i (i32.add (local.get $i) (i32.const 1)))
        (br $next)))
    (local.get $i))
  (start $s))
