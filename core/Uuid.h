#pragma once

#include <string>

#include "core/archive/Serializable.h"
#include "platform/Uuid.h"

// A UUID with its text form: the identifier of entities, waypoint
// connections, event subscriptions and unnamed script threads. Its record is
// the line "-Id".
class CUuid : public virtual CSerializable {
 public:
  // A new UUID from the platform generator.
  CUuid();
  CUuid(const CUuid& other);
  CUuid& operator=(const CUuid& other);
  virtual ~CUuid();

  void Regenerate();
  // Stores the UUID of `text` (the bytes stay for a text that is no UUID;
  // Read refuses such a text instead); the text kept is always the normalised
  // lower-case form of the 16 bytes, whatever case the input had.
  void SetText(const char* text);
  // Lives as long as the object, or until its next change.
  const char* GetText() const;

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override;

 private:
  void UpdateText();

  Platform::Uuid m_uuid;
  std::string m_text;
};
