# Addresses and keys that differ between builds; tests override them at configure time.
set(KESTOVAR_PRODUCT_SERVICE_URL "https://kestovar.invalid" CACHE STRING "Base address of the product web service (updates, changelog, analytics)")
set(KESTOVAR_UPDATER_PUBKEY "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgN0Y5OTk2M0E3NjhDMTdCMQpSV1N4RjR4Mk9wYVpmM2tMdDZMUGovdXhnQ3BGSVlMaXFPUjVzMmJoS1VXZmtaRlMxRThiMFpBUwo=" CACHE STRING "Base64 text of the minisign public-key file that signs updates")
set(KESTOVAR_GAME_VERSIONS_URL "https://kestovar.invalid/versions.json" CACHE STRING "Address of the game-versions document")
set(KESTOVAR_SENTRY_DSN "" CACHE STRING "Crash-report service DSN; empty sends nothing")

configure_file("${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in" "${CMAKE_BINARY_DIR}/generated/build_settings.h" @ONLY)
