# Host unit tests of the glyph layout and of hex text; included from
# tests/unit/CMakeLists.txt.
add_executable(vga_console_tests
  ${CMAKE_CURRENT_LIST_DIR}/glyph_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hex_text_test.cpp)
target_link_libraries(vga_console_tests PRIVATE host_vga host_console host_rt GTest::gtest_main)
target_include_directories(vga_console_tests PRIVATE ${CMAKE_SOURCE_DIR})
gtest_discover_tests(vga_console_tests)
