target_sources(kxui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/serialnumbercontroller.cpp ${CMAKE_CURRENT_LIST_DIR}/serialnumbercontroller.h
)
