# Addresses and keys that differ between builds; tests override them at configure time.
# The service addresses are shared with the web UI's build (ui/next.config.ts), so both reach one service.
file(READ "${CMAKE_SOURCE_DIR}/config/service-addresses.json" KESTOVAR_SERVICE_ADDRESSES)
string(JSON KESTOVAR_DEFAULT_PRODUCT_SERVICE_URL GET "${KESTOVAR_SERVICE_ADDRESSES}" productServiceUrl)
string(JSON KESTOVAR_DEFAULT_GAME_VERSIONS_URL GET "${KESTOVAR_SERVICE_ADDRESSES}" gameVersionsUrl)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/config/service-addresses.json")

set(KESTOVAR_PRODUCT_SERVICE_URL "${KESTOVAR_DEFAULT_PRODUCT_SERVICE_URL}" CACHE STRING "Base address of the product web service (updates, changelog, analytics)")
set(KESTOVAR_UPDATER_PUBKEY "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgN0Y5OTk2M0E3NjhDMTdCMQpSV1N4RjR4Mk9wYVpmM2tMdDZMUGovdXhnQ3BGSVlMaXFPUjVzMmJoS1VXZmtaRlMxRThiMFpBUwo=" CACHE STRING "Base64 text of the minisign public-key file that signs updates")
set(KESTOVAR_GAME_VERSIONS_URL "${KESTOVAR_DEFAULT_GAME_VERSIONS_URL}" CACHE STRING "Address of the game-versions document")
set(KESTOVAR_SENTRY_DSN "" CACHE STRING "Crash-report service DSN; empty sends nothing")

configure_file("${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in" "${CMAKE_BINARY_DIR}/generated/build_settings.h" @ONLY)
