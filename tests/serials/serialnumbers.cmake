# tests of search, read-back, save and manual read-in
kx_add_test(test_searchlisting SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_searchlisting.cpp LIBS kxcore)
kx_add_test(test_readbacklisting SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_readbacklisting.cpp LIBS kxcore)
kx_add_test(test_manualreadlisting SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_manualreadlisting.cpp LIBS kxcore)
kx_add_test(test_savesnfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_savesnfile.cpp LIBS kxcore)
kx_add_test(test_serialnumbers_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_serialnumbers_window.cpp
            LIBS kxtestsupport)
kx_add_test(test_serialnumbers_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_serialnumbers_e2e.cpp
            LIBS kxtestsupport kxsimsupport)
add_dependencies(test_serialnumbers_e2e kx7300e-sim)
