#pragma once

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47crypto: checksums, hashes, MACs, compression, ciphers and signatures.
// Its functions are added to this class and to its table in q47crypto.cpp.
class q47crypto : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
};

}  // namespace Q47

// Registers Q47::q47crypto into the manager's script state (global "q47crypto").
void RegisterCryptoModule(CScriptManager* manager);
