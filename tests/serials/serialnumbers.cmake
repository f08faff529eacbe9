# tests of search, read-back, save and manual read-in
