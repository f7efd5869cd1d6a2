#!/bin/sh
# Starts the MCP server of the Vazadar install this script was written for.
exec '@APP_BUNDLE_PATH@/libexec/vazadar/vazadar-mcp' "$@"
