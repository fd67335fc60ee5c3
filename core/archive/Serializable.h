#pragma once

class CArchive;

// Base of every class that is stored in an archive file. Saved classes derive
// from it virtually so that an object assembled from several serialisable
// parts (an archive is also its own version record) holds a single one.
class CSerializable {
 public:
  virtual bool Write(CArchive& archive) = 0;
  virtual bool Read(CArchive& archive) = 0;
  // The version written into files, and the oldest file version a load accepts.
  virtual unsigned int GetVersion() { return 1010; }
  virtual unsigned int GetMinimumVersion() { return 1; }
  // The type tag that opens a file holding the object.
  virtual const char* GetTypeName() = 0;

 protected:
  ~CSerializable() = default;
};
