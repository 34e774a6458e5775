# cmake --install into a fresh prefix: the template unit lands in lib/systemd/system naming the
# installed meterctl, the sample configuration beside the docs, and systemd-analyze (when
# there is one) finds nothing to say of the unit, as a template and as an instance.
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix "${prefix}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

set(unit "${prefix}/lib/systemd/system/meterctl-watch@.service")
if(NOT EXISTS "${unit}")
    message(FATAL_ERROR "no ${unit} after cmake --install:\n${out}")
endif()
file(READ "${unit}" text)
# systemd-analyze checks the syntax only: the lines the service stands on are checked here.
foreach(line
        "ExecStart=${prefix}/bin/meterctl watch --config /etc/metermonitor/%i.conf"
        "Restart=on-failure" "RestartPreventExitStatus=2" "DynamicUser=yes"
        "SupplementaryGroups=dialout" "StateDirectory=metermonitor"
        "Environment=XDG_DATA_HOME=%S/metermonitor" "MemoryMax=256M" "ProtectProc=invisible")
    string(FIND "${text}" "\n${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${unit} has no line '${line}'")
    endif()
endforeach()
# The login comes in a drop-in per instance: a LoadCredential= in the template whose file is
# missing would stop every instance from starting (243/CREDENTIALS).
string(REGEX MATCH "\n[ \t]*LoadCredential[A-Za-z]*=" credential "${text}")
if(credential)
    message(FATAL_ERROR "${unit} loads a credential itself; that belongs in a drop-in")
endif()
set(example "${prefix}/share/doc/metermonitor/examples/board1.conf.example")
if(NOT EXISTS "${example}")
    message(FATAL_ERROR "no sample configuration under ${prefix}/share/doc")
endif()
file(READ "${example}" sample)
foreach(line "listen=0.0.0.0:9464" "mqtt=mqtt://broker.site:1883" "#ha-discovery")
    string(FIND "${sample}" "
${line}
" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${example} has no line '${line}'")
    endif()
endforeach()

find_program(ANALYZE systemd-analyze)
if(NOT ANALYZE)
    message(STATUS "SKIPPED: no systemd-analyze to verify the unit with")
    return()
endif()
# An instance is verified through a copy named as one; the man page is not the unit's concern.
set(instance "${WORK_DIR}/meterctl-watch@board1.service")
file(COPY_FILE "${unit}" "${instance}")
foreach(file "${unit}" "${instance}")
    execute_process(COMMAND ${ANALYZE} verify --man=no "${file}"
        WORKING_DIRECTORY "${WORK_DIR}"
        RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(NOT status EQUAL 0 OR NOT said STREQUAL "")
        message(FATAL_ERROR "systemd-analyze verify ${file} (status ${status}):\n${said}")
    endif()
endforeach()
message(STATUS "installed and verified: ${unit}")
