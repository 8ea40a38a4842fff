# Load time and memory of large background pictures (picture-bench; figures in docs/benchmarks.md).
add_executable(picture-bench ${CMAKE_CURRENT_LIST_DIR}/PictureBench.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(picture-bench PRIVATE lumatick_programs PkgConfig::PIXBUF PkgConfig::PNG PkgConfig::JPEG ZLIB::ZLIB)
# The JPEG writer of the tests makes the progressive and hostile files.
target_include_directories(picture-bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
