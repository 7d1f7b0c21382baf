# Results must be reproducible bit for bit on every platform: one rounding per
# operation, in source order. So no fused multiply-add contraction, no
# fast-math, and SSE2 (never x87) arithmetic on 32-bit x86. Applies to every
# target of the project: library, tests and tools.
foreach(flags_var CMAKE_C_FLAGS CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_RELEASE CMAKE_CXX_FLAGS_DEBUG
                  CMAKE_CXX_FLAGS_RELWITHDEBINFO CMAKE_CXX_FLAGS_MINSIZEREL)
  if("${${flags_var}}" MATCHES "fast-math|-Ofast|-ffp-contract=fast|-mfma")
    message(FATAL_ERROR "${flags_var} holds '${${flags_var}}': Sarvane must not be built with fast-math or FMA contraction")
  endif()
endforeach()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffp-contract=off -fno-fast-math)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|X86|AMD64|x86_64)$")
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
elseif(MSVC)
  add_compile_options(/fp:strict)
endif()
