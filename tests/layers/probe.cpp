// Compiled by the layering test: includes the one header named by QUENDAR_PROBE_HEADER.
#include QUENDAR_PROBE_HEADER
