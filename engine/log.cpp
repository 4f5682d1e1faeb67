// (module not written yet)
