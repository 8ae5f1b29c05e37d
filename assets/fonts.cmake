# HANGUL.FNT and ENGLISH.FNT, made from GNU Unifont by fontgen.
add_custom_command(
  OUTPUT ${RI3_DATA_DIR}/HANGUL.FNT ${RI3_DATA_DIR}/ENGLISH.FNT
  COMMAND fontgen --unifont ${RI3_UNIFONT_HEX} --hangul ${RI3_DATA_DIR}/HANGUL.FNT
          --english ${RI3_DATA_DIR}/ENGLISH.FNT
  DEPENDS fontgen ${RI3_UNIFONT_HEX}
  VERBATIM)
add_custom_target(font_files ALL DEPENDS ${RI3_DATA_DIR}/HANGUL.FNT ${RI3_DATA_DIR}/ENGLISH.FNT)
