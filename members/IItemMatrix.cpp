/*
 * Holds one matrix by value and stores it as the base member's data followed by a tagged block of
 * the matrix's raw bytes, so loading has to read the two in that same order.
 */
#include "interfacecreation/IItemMatrix.h"

#include <memory>

#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"

IItemMatrix::IItemMatrix() {
  // With four elements to a row, the diagonal is every fifth one: 0, 5, 10 and 15.
  matrix_.elements[0] = 1.0f;
  matrix_.elements[5] = 1.0f;
  matrix_.elements[10] = 1.0f;
  matrix_.elements[15] = 1.0f;
}

IItemMatrix::~IItemMatrix() = default;

MemberInstance* IItemMatrix::Clone() {
  auto copy = std::make_unique<IItemMatrix>();
  copy->SetMatrix(matrix_);
  return copy.release();
}

void IItemMatrix::SaveData(ZelFileSaver* saver) {
  MemberInstance::SaveData(saver);
  if (saver == nullptr) return;
  saver->SaveTaggedBlock(StreamTag("IIMA"), &matrix_, sizeof(matrix_));
}

void IItemMatrix::LoadData(ZelFileLoader* loader, Zel_ChannelGroup* group) {
  MemberInstance::LoadData(loader, group);
  if (loader == nullptr) return;
  loader->ReadTaggedBlock(StreamTag("IIMA"), &matrix_, sizeof(matrix_));
}

MatrixValue IItemMatrix::GetMatrix() { return matrix_; }

void IItemMatrix::SetMatrix(MatrixValue matrix) { matrix_ = matrix; }
