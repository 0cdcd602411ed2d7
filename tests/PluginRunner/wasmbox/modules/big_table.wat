(module (table 1025 funcref))
