# Writes the manual page of tarvo-headless from its own --help text, so the two never disagree.
# Called as: cmake -DPROGRAM=... -DOUTPUT=... -DVERSION=... -P man_page.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed")
endif()
# roff: a backslash is written as \e, a line may not start with a dot or an apostrophe.
string(REPLACE "\\" "\\e" usage "${usage}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" usage "${usage}")
# The first line is the synopsis; the rest is shown as the program prints it.
string(REGEX REPLACE "^usage: [^\n]*\n\n?" "" body "${usage}")
file(WRITE ${OUTPUT} ".TH TARVO-HEADLESS 1 \"\" \"Tarvo ${VERSION}\" \"User Commands\"
.SH NAME
tarvo-headless \\- run a WonderSwan cartridge without a window
.SH SYNOPSIS
.B tarvo-headless
[\\fIoptions\\fR] \\fICARTRIDGE\\fR
.SH DESCRIPTION
.nf
${body}.fi
")
