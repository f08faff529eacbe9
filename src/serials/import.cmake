target_sources(kxcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/serialfilereader.cpp ${CMAKE_CURRENT_LIST_DIR}/serialfilereader.h
  ${CMAKE_CURRENT_LIST_DIR}/importlisting.cpp ${CMAKE_CURRENT_LIST_DIR}/importlisting.h
  ${CMAKE_CURRENT_LIST_DIR}/serialwrite.cpp ${CMAKE_CURRENT_LIST_DIR}/serialwrite.h
)
target_sources(kxui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/importcontroller.cpp ${CMAKE_CURRENT_LIST_DIR}/importcontroller.h
)
