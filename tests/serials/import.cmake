# tests of the file import, writes and the automatic import
kx_add_test(test_serialfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_serialfile.cpp LIBS kxcore)
kx_add_test(test_write SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_write.cpp LIBS kxcore)
kx_add_test(test_importwindow
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_importwindow.cpp ${CMAKE_CURRENT_LIST_DIR}/test_importrig.h
  LIBS kxtestsupport)
kx_add_test(test_autoimport
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_autoimport.cpp ${CMAKE_CURRENT_LIST_DIR}/test_importrig.h
  LIBS kxtestsupport)
kx_add_test(test_import_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_import_e2e.cpp
  LIBS kxtestsupport kxsimsupport)
