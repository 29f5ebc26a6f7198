"""The Windows test kit's driver: starts the test build of the client with the
engine's DevTools port on loopback, drives its pages over the DevTools
protocol, reads the windows, registry and files with Windows' own tools, and
writes one report. Python 3's standard library only."""
