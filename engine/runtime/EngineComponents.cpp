/*
 * Tells a component registry which engine components exist and which of their members can be set
 * by name. Each statement registers one type under a string, then chains Field calls that tie a
 * string to a pointer to member, with kNotNegative added where a value carries that limit.
 * Colliders go through a shared template so their common fields are bound in one place, and the UI
 * components are added last by their own function into the same registry.
 */
#include "engine/animation/Animator.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioController.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/pool/Pool.h"
#include "engine/runtime/StandardEngine.h"
#include "engine/ui/UIComponents.h"
#include "engine/visual/BlockRenderer.h"
#include "engine/visual/GroundRing.h"
#include "engine/visual/ModelRenderer.h"

namespace engine {
namespace {

// Binds the two fields shared by the colliders and returns the binding, so the caller can chain
// the shape's own fields onto it. It works for a type that has both isTrigger and center; one
// lacking either fails to compile.
template <class T>
ComponentBinding<T> RegisterCollider(ComponentRegistry& registry, const std::string& name) {
  return registry.Register<T>(name).Field("isTrigger", &T::isTrigger).Field("center", &T::center);
}

}  // namespace

// The strings are independent of the C++ names: renaming a member only needs its pointer changed
// here, while changing a string changes the name that data has to use.
void RegisterEngineComponents(ComponentRegistry& registry) {
  registry.Register<Pool>("Pool")
      .Field("poolName", &Pool::poolName)
      .Field("templates", &Pool::templates)
      .Field("preload", &Pool::preload, kNotNegative);
  registry.Register<RigidBody>("RigidBody")
      .Field("mass", &RigidBody::mass, kNotNegative)
      .Field("useGravity", &RigidBody::useGravity)
      .Field("freezeRotation", &RigidBody::freezeRotation)
      .Field("isKinematic", &RigidBody::isKinematic)
      .Field("drag", &RigidBody::drag)
      .Field("friction", &RigidBody::friction);
  RegisterCollider<SphereCollider>(registry, "SphereCollider").Field("radius", &SphereCollider::radius, kNotNegative);
  // The limit is given per field, so radius and height carry kNotNegative while direction is bound
  // without it.
  RegisterCollider<CapsuleCollider>(registry, "CapsuleCollider")
      .Field("radius", &CapsuleCollider::radius, kNotNegative)
      .Field("height", &CapsuleCollider::height, kNotNegative)
      .Field("direction", &CapsuleCollider::direction);
  RegisterCollider<BoxCollider>(registry, "BoxCollider").Field("size", &BoxCollider::size, kNotNegative);
  // A plane adds no size of its own, so the shared isTrigger and center are its whole binding.
  RegisterCollider<PlaneCollider>(registry, "PlaneCollider");
  // The ground height and the world bounds are positions, which may lie below zero, so they carry
  // no kNotNegative.
  registry.Register<PhysicsScene>("PhysicsScene")
      .Field("flatArena", &PhysicsScene::flatArena)
      .Field("groundHeight", &PhysicsScene::groundHeight)
      .Field("broadphase", &PhysicsScene::broadphase)
      .Field("worldMin", &PhysicsScene::worldMin)
      .Field("worldMax", &PhysicsScene::worldMax)
      .Field("solverIterations", &PhysicsScene::solverIterations);
  registry.Register<AudioController>("AudioController")
      .Field("categories", &AudioController::categories)
      .Field("items", &AudioController::items);
  registry.Register<Animator>("Animator").Field("initialState", &Animator::initialState);
  registry.Register<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize);
  registry.Register<ModelRenderer>("ModelRenderer")
      .Field("shapeId", &ModelRenderer::shapeId)
      .Field("bodyColor", &ModelRenderer::bodyColor)
      .Field("accentColor", &ModelRenderer::accentColor)
      .Field("feet", &ModelRenderer::feet);
  registry.Register<BlockRenderer>("BlockRenderer")
      .Field("size", &BlockRenderer::size, kNotNegative)
      .Field("center", &BlockRenderer::center)
      .Field("color", &BlockRenderer::color)
      .Field("topColor", &BlockRenderer::topColor)
      .Field("bevel", &BlockRenderer::bevel, kNotNegative);
  registry.Register<GroundRing>("GroundRing")
      .Field("radius", &GroundRing::radius, kNotNegative)
      .Field("color", &GroundRing::color);
  RegisterUIComponents(registry);
}

}  // namespace engine
