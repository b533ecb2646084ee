# Clang for the 64-bit target, against the MinGW-w64 headers and GCC's C++
# library (posix threads), linked by lld.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TANDREL_TRIPLE x86_64-w64-mingw32)
set(TANDREL_GCC_DIR /usr/lib/gcc/${TANDREL_TRIPLE}/12-posix)
set(CMAKE_C_COMPILER   clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET   ${TANDREL_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${TANDREL_TRIPLE})
set(CMAKE_RC_COMPILER  ${TANDREL_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TANDREL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Clang does not find GCC's versioned "12-posix" folder by itself.
set(CMAKE_CXX_FLAGS_INIT
  "-nostdinc++ -isystem ${TANDREL_GCC_DIR}/include/c++ -isystem ${TANDREL_GCC_DIR}/include/c++/${TANDREL_TRIPLE} -isystem ${TANDREL_GCC_DIR}/include/c++/backward")
# The link step sees the compile-only -nostdinc++ above too; it has nothing to say about it.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-fuse-ld=lld -static -L${TANDREL_GCC_DIR} -Wl,-Bstatic -lpthread -Wno-unused-command-line-argument")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-exec.sh)
