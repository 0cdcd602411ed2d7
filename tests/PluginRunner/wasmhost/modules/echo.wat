;; The echo check: prepare_input takes room for the input from a bump
;; allocator (growing the memory as needed); check copies the input and
;; reports {"n":<input length>}.
(module
  (memory (export "memory") 1)
  (global $heap (mut i32) (i32.const 1024))
  (global $input (mut i32) (i32.const 0))
  (global $length (mut i32) (i32.const 0))
  (global $report (mut i32) (i32.const 0))

  (func $alloc (param $size i32) (result i32)
    (local $at i32) (local $pages i32)
    (local.set $at (global.get $heap))
    (global.set $heap (i32.add (local.get $at) (local.get $size)))
    (local.set $pages (i32.shr_u (i32.add (global.get $heap) (i32.const 65535)) (i32.const 16)))
    (if (i32.gt_u (local.get $pages) (memory.size))
      (then
        (if (i32.lt_s (memory.grow (i32.sub (local.get $pages) (memory.size))) (i32.const 0))
          (then unreachable))))
    (local.get $at))

  (func (export "prepare_input") (param $n i32) (result i32)
    (global.set $length (local.get $n))
    (global.set $input (call $alloc (local.get $n)))
    (global.get $input))

  (func (export "check") (result i32)
    (local $p i32) (local $digits i32) (local $v i32) (local $i i32)
    (memory.copy (call $alloc (global.get $length)) (global.get $input) (global.get $length))
    (local.set $p (call $alloc (i32.const 24)))
    (global.set $report (local.get $p))
    (i32.store8 (local.get $p) (i32.const 123))        ;; {
    (i32.store8 offset=1 (local.get $p) (i32.const 34))
    (i32.store8 offset=2 (local.get $p) (i32.const 110))
    (i32.store8 offset=3 (local.get $p) (i32.const 34))
    (i32.store8 offset=4 (local.get $p) (i32.const 58))
    (local.set $digits (i32.const 1))
    (local.set $v (global.get $length))
    (block $counted
      (loop $count
        (br_if $counted (i32.lt_u (local.get $v) (i32.const 10)))
        (local.set $v (i32.div_u (local.get $v) (i32.const 10)))
        (local.set $digits (i32.add (local.get $digits) (i32.const 1)))
        (br $count)))
    (local.set $v (global.get $length))
    (local.set $i (local.get $digits))
    (loop $write
      (local.set $i (i32.sub (local.get $i) (i32.const 1)))
      (i32.store8 offset=5 (i32.add (local.get $p) (local.get $i))
        (i32.add (i32.const 48) (i32.rem_u (local.get $v) (i32.const 10))))
      (local.set $v (i32.div_u (local.get $v) (i32.const 10)))
      (br_if $write (local.get $i)))
    (i32.store8 offset=5 (i32.add (local.get $p) (local.get $digits)) (i32.const 125))
    (i32.add (local.get $digits) (i32.const 6)))

  (func (export "report_offset") (result i32) (global.get $report)))
