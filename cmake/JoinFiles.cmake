# cmake -DOUTPUT=<file> -DINPUTS=<a;b;...> -P JoinFiles.cmake: <file> becomes the inputs one
# after another, each ending in a line feed.
set(joined "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} text)
  string(APPEND joined "${text}")
  if(NOT joined MATCHES "\n$")
    string(APPEND joined "\n")
  endif()
endforeach()
file(WRITE ${OUTPUT}.tmp "${joined}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
