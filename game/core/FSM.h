// A minimal state machine over an owner. States hold no data and get the owner in every call,
// so one shared instance of each state class serves any number of machines; the machine only
// refers to its states and never deletes them.
#pragma once

namespace game::FSM {

template <class T>
class FSMState {
 public:
  virtual ~FSMState() = default;
  virtual void Enter(T* entity) = 0;
  virtual void Execute(T* entity) = 0;
  virtual void Exit(T* entity) = 0;
};

template <class T>
class FiniteStateMachine {
 public:
  void Configure(T* owner, FSMState<T>* initialState) {
    _owner = owner;
    ChangeState(initialState);
  }

  void Update() {
    if (_globalState) _globalState->Execute(_owner);
    if (_currentState) _currentState->Execute(_owner);
  }

  // No same-state guard: changing to the current state runs its Exit and Enter again.
  void ChangeState(FSMState<T>* state) {
    _previousState = _currentState;
    if (_currentState) _currentState->Exit(_owner);
    _currentState = state;
    if (_currentState) _currentState->Enter(_owner);
  }

  void RevertToPreviousState() {
    if (_previousState) ChangeState(_previousState);
  }

  FSMState<T>* CurrentState() const { return _currentState; }
  FSMState<T>* PreviousState() const { return _previousState; }
  FSMState<T>* GlobalState() const { return _globalState; }

 private:
  T* _owner = nullptr;
  FSMState<T>* _currentState = nullptr;
  FSMState<T>* _previousState = nullptr;
  FSMState<T>* _globalState = nullptr;
};

}  // namespace game::FSM
