# Search, read-back, save and manual read-in.
target_sources(kxcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/serialnumberlistings.cpp ${CMAKE_CURRENT_LIST_DIR}/serialnumberlistings.h
  ${CMAKE_CURRENT_LIST_DIR}/serialfilewriter.cpp ${CMAKE_CURRENT_LIST_DIR}/serialfilewriter.h
)
target_sources(kxui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/serialnumbercontroller.cpp ${CMAKE_CURRENT_LIST_DIR}/serialnumbercontroller.h
)
