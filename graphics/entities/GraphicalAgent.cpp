/*
 * Defines the constructor and destructor, both defaulted, adding nothing of their own.
 */
#include "graphics/entities/GraphicalAgent.h"

CGraphicalAgent::CGraphicalAgent() = default;

CGraphicalAgent::~CGraphicalAgent() = default;
