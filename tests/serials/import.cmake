# tests of the file import, writes and the automatic import
