target_sources(kxui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/importcontroller.cpp ${CMAKE_CURRENT_LIST_DIR}/importcontroller.h
)
