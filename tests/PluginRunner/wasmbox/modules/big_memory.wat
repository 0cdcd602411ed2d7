(module (memory 528))
