target_sources(kxcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/serialfilereader.cpp ${CMAKE_CURRENT_LIST_DIR}/serialfilereader.h
)
