# kivo_add_module(<Name> EFFECTS <effect name>... SOURCES...) builds an effect
# module: a shared object named <Name>.plug in the install folder's KivoPlgs,
# exporting AddPlugins. EFFECTS names the effects the module describes, once:
# the tests, fuzz targets and screenshots of every effect are made from them.
# The global property KIVO_MODULE_TARGETS lists every module built, KIVO_EFFECTS
# every effect, and each module's KIVO_EFFECTS property its own.
function(kivo_add_module name)
  cmake_parse_arguments(M "" "" "EFFECTS;SOURCES" ${ARGN})
  if(NOT M_EFFECTS)
    message(FATAL_ERROR "kivo_add_module(${name}): EFFECTS names none")
  endif()
  add_library(${name} MODULE ${M_SOURCES} ${PROJECT_SOURCE_DIR}/framework/src/AddPlugins.cpp)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".plug"
    LIBRARY_OUTPUT_DIRECTORY ${KIVO_MODULE_DIR}
    KIVO_EFFECTS "${M_EFFECTS}")
  target_link_libraries(${name} PRIVATE kivo::framework_panels)
  set_property(GLOBAL APPEND PROPERTY KIVO_MODULE_TARGETS ${name})
  set_property(GLOBAL APPEND PROPERTY KIVO_EFFECTS ${M_EFFECTS})
endfunction()

# kivo_add_test(<target> SOURCES... LIBS ...) builds a GoogleTest program and registers its cases.
function(kivo_add_test target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()
