#pragma once
// One herd: a container holding a leader and member bodies, the motion they share (written by the
// herd's steering), its size, connectivity to the leader, rival reinforcements and far-herd hiding.
#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "arena/ArenaPool.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class MemberDinasour;

class DinasourGroup : public engine::Component {
 public:
  int modelId = 1;
  /// The herd's slot in the match; 0 is the player's herd.
  int groupId = 0;
  bool isMove = false;
  float moveSpeed = 10.0f;
  float angleSpeed = 2.0f;
  /// The herd's heading, written by its steering component.
  glm::vec3 moveDirection{0.0f, 0.0f, 1.0f};
  float mainDinasourScale = 1.0f;
  float normalDinasourScale = 0.5f;
  int initMenberCount = 30;
  /// Bodies are created only while the herd holds at most this many.
  int MaxMemberCount = 100;
  /// The herd's size, leader included; it keeps growing past the body cap.
  int curMenberCount = 0;
  /// The bodies, leader first.
  std::vector<engine::Ref<MemberDinasour>> dinasourList;
  engine::Ref<MemberDinasour> leaderDinasour;
  /// Link distance of the connectivity check.
  float groupRange = 10.0f;
  int checkTouchFrameRate = 60;
  std::string nickName;
  bool isPlayer = false;
  bool isDead = false;
  glm::vec3 initPos{0.0f};

  /// Creates the leader and the initial members at initPos.
  void Init();
  void GenerateLeader();
  void GenerateMember();
  void StartMove();
  void StopMove();
  /// Marks the bodies that hang together with the leader through chains of groupRange.
  void CheckTouchLeader();
  /// One more member; the new body, or null when the cap allows none (the size grows all the same).
  MemberDinasour* AddDinasour(glm::vec3 pos, glm::vec3 direction, bool isMove);
  /// One member less; the body stays while the size exceeds the bodies by two or more.
  void RemoveDinasour(MemberDinasour* dinasour);
  /// Swaps the model of every body.
  void ChangeModel(int modelId);
  /// Bodies held, leader included.
  int GetGroupCount() const { return static_cast<int>(dinasourList.size()); }
  /// Returns every body to the pool; the herd is left empty with no leader.
  void RecycleAll();
  /// Rival reinforcements: one member every 1 to 19 seconds.
  engine::Routine IEAddNpcDinasour();
  /// Hides a rival herd farther than 200 units from the player's leader, every 2 seconds.
  engine::Routine IECheckAndHide();
  /// The ad bonus: ten standing members round the leader.
  void ADAddCount();

  bool IsShow() const { return isShow; }

  void Update() override;

 private:
  MemberDinasour* TakeBody(float scale, float mass);
  void ReturnBody(MemberDinasour& body);
  void SetBodiesShown(bool shown);
  void ReportUnknownModel() const;

  ArenaPool pool;
  int curCheckTouchFrame = 0;
  bool isShow = true;
  std::vector<MemberDinasour*> touchQueue_;  // the check's first-in-first-out queue, reused
};
