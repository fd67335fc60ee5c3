/*
 * Defines the defaulted constructor and destructor out of line, in this file.
 */
#include "graphics/GraphicalAgent.h"

CGraphicalAgent::CGraphicalAgent() = default;

CGraphicalAgent::~CGraphicalAgent() = default;
