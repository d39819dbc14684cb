/*
 * Declares how the login procedures join a registry.
 */
#pragma once

#include "Procedures.h"

/* Adds p_LineData, which claims the marker, and p_LoginClear, which changes nothing. */
void registerLoginProcedures(ProcedureRegistry& reg);
