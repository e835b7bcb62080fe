# The packed 80386 EMUSHIFT.COM runs wherever the program as linked ran: the
# room its unpacker checks for (up to the decoder's address, written by
# com_pack at offset 6, then the whole unpacker once more and its 256-byte
# stack) is no more than the program's own check asks for, the end of its
# data and its stack reserve from the link map (com.ld).
#   cmake -DCOM=EMUSHIFT.COM -DUNPACKER=UNPACK.BIN -DMAP=emushift.elf.map -P check_unpack_room.cmake
file(READ ${COM} header LIMIT 8 HEX)
string(SUBSTRING ${header} 12 2 low)
string(SUBSTRING ${header} 14 2 high)
math(EXPR decoder_at "0x${high}${low}")
file(SIZE ${UNPACKER} unpacker)
math(EXPR unpacker_needs "${decoder_at} + ${unpacker} + 0x100")

file(READ ${MAP} map)
if(NOT map MATCHES "0x([0-9a-f]+)[ \t]+__end = " OR NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "${MAP} gives no __end")
endif()
math(EXPR end "0x${CMAKE_MATCH_1}")
if(NOT map MATCHES "0x([0-9a-f]+)[ \t]+__stack_reserve = ")
  message(FATAL_ERROR "${MAP} gives no __stack_reserve")
endif()
math(EXPR program_needs "${end} + 0x${CMAKE_MATCH_1}")

if(unpacker_needs GREATER program_needs)
  message(FATAL_ERROR "the unpacker needs SP at ${unpacker_needs} or above, the program as "
          "linked only at ${program_needs}: packed, it says Not enough memory where it ran")
endif()
message(STATUS "the unpacker needs SP at ${unpacker_needs}, the program at ${program_needs}")
