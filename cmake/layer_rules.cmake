# What each folder's files may include, for the layer check (check_layers.cmake)
# and for the targets' links (layers.cmake). Each rule: a folder, what its
# files may include, and the rule in words for the messages. An entry ending
# in "/" is the headers of exactly that folder; any other entry is one header
# (a host's public header). A folder always sees itself. In short: app ->
# toolkit -> the virtual PC and the character sets; the hosts run the virtual
# PC; only the terminal host uses the presenter; no host sees another.
set(pc platform/pc/)
set(charsets platform/charsets/)
set(layer_rules
  "platform/charsets||the character sets stand on their own"
  "platform/pc||the virtual PC includes no host and not the presenter"
  "platform/presenter|${pc},${charsets}|the presenter includes no host"
  "platform/terminal|platform/presenter/,${pc},${charsets}|a host includes no other host"
  "platform/headless|${pc}|a host includes no other host, and only the terminal host the presenter"
  "platform/batch|${pc}|a host includes no other host, and only the terminal host the presenter"
  "platform/web|${pc},${charsets}|a host includes no other host, and only the terminal host the presenter"
  "toolkit|${pc},${charsets}|toolkit/ includes nothing of app/, and of platform/ only the virtual PC and the character sets"
  "app/issues|${charsets},platform/pc/fixed_string.h|the issues' data includes nothing of app/ outside app/issues/, and of platform/ only the character sets and the fixed strings"
  "app|app/issues/,toolkit/,${pc},${charsets}|app/ includes of platform/ only the virtual PC and the character sets"
  "tools|app/issues/,${charsets}|the sample magazine's writer uses the issues' data, not the reader's screens"
  "tools/qvl|app/,app/issues/,toolkit/,${pc},${charsets},platform/batch/batch_host.h|qvl sees the batch host through its public header only"
  "bench|app/,app/issues/,toolkit/,${pc},${charsets},platform/presenter/,platform/headless/headless_host.h,tools/qvl/,support/pty/|bench/ sees a host through its public header only"
  "web|app/,toolkit/,${pc},${charsets}|the web page's program sees the reader and the virtual PC, not a host"
  "support/pty|${charsets}|the pseudo-terminal harness uses only the character sets")
