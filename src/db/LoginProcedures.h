#pragma once

#include "app/Procedures.h"

void registerLoginProcedures(ProcedureRegistry& reg);
