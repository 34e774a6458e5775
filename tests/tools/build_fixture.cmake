# Configures and builds a fixture project with the compiler and generator of this build; any
# failure fails the script.
# Usage: cmake -DFIXTURE=<dir> -DBINARY_DIR=<dir> -DGENERATOR=<name> -DCXX=<compiler>
#        [-DOPTIONS=<-Dname=value;...>] -P build_fixture.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${BINARY_DIR}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${FIXTURE}" -B "${BINARY_DIR}" -G "${GENERATOR}"
            -DCMAKE_CXX_COMPILER=${CXX} ${OPTIONS}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the fixture did not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BINARY_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the fixture did not build")
endif()
