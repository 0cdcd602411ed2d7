;; A memory of exactly one page for the host access tests.
(module (memory (export "memory") 1))
